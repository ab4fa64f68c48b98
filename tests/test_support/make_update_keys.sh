#!/usr/bin/env bash
# Makes throwaway signing material for the updater's tests in <folder>: a certificate authority
# (ca.pem), a server certificate for <address> signed by it (server.pem, server.key) and a minisign
# key pair without a password (minisign.pub, minisign.key).
set -euo pipefail
folder=$1
address=$2
mkdir -p "$folder"
cd "$folder"
rm -f make.log
# The tools' chatter goes to a log, shown only when one of them fails.
quiet() { "$@" >>make.log 2>&1 || { cat make.log >&2; exit 1; }; }
# Ten years: a kept build tree makes its material once and must not see it run out.
quiet openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 3650 \
  -subj "/CN=quillstacks test authority" -keyout ca.key -out ca.pem \
  -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign"
quiet openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -subj "/CN=$address" \
  -keyout server.key -out server.csr
printf 'subjectAltName=IP:%s\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' "$address" > server.ext
quiet openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 3650 \
  -extfile server.ext -out server.pem
rm -f minisign.pub minisign.key
quiet minisign -G -W -p minisign.pub -s minisign.key
