#!/usr/bin/env bash
# Makes the end-to-end tests' update material in <folder> (see tests/test_support/make_update_keys.sh)
# and the source <output> of test_updater_config(): the feed on https://<address>:<port>, the
# minisign public key and the certificate authority, for the test builds of the program.
set -euo pipefail
folder=$1
address=$2
port=$3
output=$4
bash "$(dirname "${BASH_SOURCE[0]}")/../test_support/make_update_keys.sh" "$folder" "$address"
key=$(base64 -w0 "$folder/minisign.pub")
cat > "$output" <<SOURCE
// Made by tests/e2e/update_config.sh: the end-to-end tests' update server and keys.
#include "main/test_build.h"

namespace qs {

UpdaterConfig test_updater_config() {
  return UpdaterConfig{{"https://$address:$port/updates/latest.json"}, "$key", "$folder/ca.pem"};
}

}  // namespace qs
SOURCE
