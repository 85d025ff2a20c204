#!/usr/bin/env bash
# Signs Windows programs in place with Authenticode (osslsigncode):
#   sign.sh PKCS12 PASSWORD_FILE TIMESTAMP_URL FILE...
# PASSWORD_FILE "none" when the PKCS#12 file has no password; TIMESTAMP_URL an RFC 3161 server,
# or "none" for signatures without a time stamp, which end with the certificate.
set -euo pipefail
pkcs12=$1 password_file=$2 timestamp_url=$3
shift 3
options=(-pkcs12 "$pkcs12" -h sha256 -n "RUK Tolvane")
[ "$password_file" = none ] || options+=(-readpass "$password_file")
[ "$timestamp_url" = none ] || options+=(-ts "$timestamp_url")
for file in "$@"; do
  rm -f "$file.signed"
  osslsigncode sign "${options[@]}" -in "$file" -out "$file.signed" >/dev/null
  mv -f "$file.signed" "$file"
done
