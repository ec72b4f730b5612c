#!/usr/bin/env bash
# Makes an update package and its manifest entry for the host's software update.
#
#   host/tools/make-update.sh <executable> <version> <download-url> [notes] > latest.json
#
# Signs <executable> with the per-install signing key (config/local.json updateSigningKeyFile,
# a minisign secret key) and prints the manifest with the signature file's text in it.
# The package itself is the executable; publish it at <download-url>.
set -euo pipefail
cd "$(dirname "$0")/../.."

executable=$1
version=$2
url=$3
notes=${4:-}
key=$(node -e 'console.log(require("./config/local.json").updateSigningKeyFile ?? "")')
[[ -n "$key" && -f "$key" ]] || { echo "make-update: no signing key (run scripts/bootstrap)" >&2; exit 1; }

signature=$(mktemp)
trap 'rm -f "$signature"' EXIT
minisign -S -s "$key" -m "$executable" -x "$signature" -t "crewdesk $version linux-x86_64" >/dev/null

node - "$version" "$url" "$notes" "$signature" <<'JS'
const fs = require('node:fs');
const [version, url, notes, signatureFile] = process.argv.slice(2);
const manifest = {
  version,
  notes,
  pub_date: new Date().toISOString().replace(/\.\d{3}Z$/, 'Z'),
  platforms: { 'linux-x86_64': { url, signature: fs.readFileSync(signatureFile, 'utf8') } },
};
console.log(JSON.stringify(manifest, null, 2));
JS
