// The fixed scripts that carry a library file across the schema changes that need no probe. Each is
// one batch of statements that assumes the schema of the version it starts from and ends by setting
// user_version to its target; the migration chain decides which of them run.
#pragma once

#include <string_view>

namespace qs {

extern const std::string_view kScript1To2;    // groups become tags
extern const std::string_view kScript2To3;    // theme
extern const std::string_view kScript3To4;    // a prompt's name may be empty
extern const std::string_view kScript5To6;    // the start-up update check goes
extern const std::string_view kScript6To7;    // tools
extern const std::string_view kScript17To18;  // prompt types become rows
extern const std::string_view kScript18To19;  // a selection of prompt types
extern const std::string_view kScript25To26;  // notes and attachments retired
extern const std::string_view kScript26To27;  // compact hover retired
extern const std::string_view kScript27To28;  // prompts become templates, variations a block

}  // namespace qs
