#include "shell/core/page_origin.h"

#include <gtest/gtest.h>

namespace qs {
namespace {

struct OriginCase {
  std::string uri;
  bool own;
  friend void PrintTo(const OriginCase& c, std::ostream* os) { *os << c.uri; }
};

class PageOrigin : public testing::TestWithParam<OriginCase> {};

TEST_P(PageOrigin, IsThePageSchemeOnLocalhostOnly) { EXPECT_EQ(is_page_origin_uri(GetParam().uri), GetParam().own); }

INSTANTIATE_TEST_SUITE_P(Cases, PageOrigin,
                         testing::Values(OriginCase{"quillstacks://localhost/index.html", true},
                                         OriginCase{"quillstacks://localhost/", true},
                                         OriginCase{"quillstacks://localhost", true},
                                         OriginCase{"quillstacks://localhost?view=manage", true},
                                         OriginCase{"quillstacks://localhost#top", true},
                                         OriginCase{"quillstacks://localhost.example.com/", false},
                                         OriginCase{"quillstacks://localhost:8080/", false},
                                         OriginCase{"quillstacks://localhost@example.com/", false},
                                         OriginCase{"quillstacks://other/index.html", false},
                                         OriginCase{"http://localhost/index.html", false},
                                         OriginCase{"about:blank", false}, OriginCase{"", false}));

TEST(PageUrl, AddressesAPageFile) { EXPECT_EQ(page_url("index.html"), "quillstacks://localhost/index.html"); }

}  // namespace
}  // namespace qs
