#!/usr/bin/env bash
# The MX lookup's benchmark: 200 lookups of an MX domain against a dnsmasq on loopback,
# build/mxquery (the program's lookup, a whole process each time) against dig doing the
# same, in the same run. The last line is ratio=X: mxquery's time over dig's (below 1:
# mxquery is faster). Usage: scripts/bench-mx.sh [BUILD_DIR]   (COUNT=n changes 200)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
count=${COUNT:-200}
mxquery=$build/mxquery
domain=corvena.test
[ -x "$mxquery" ] || { echo "$mxquery is missing: build the project first" >&2; exit 1; }
command -v dig >/dev/null || { echo "dig is missing: scripts/setup.sh installs bind9-dnsutils" >&2; exit 1; }
dnsmasq=$(command -v dnsmasq || echo /usr/sbin/dnsmasq)
[ -x "$dnsmasq" ] || { echo "dnsmasq is missing: scripts/setup.sh installs dnsmasq-base" >&2; exit 1; }

tmp=$(mktemp -d)
port=$(python3 -c 'import socket; s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
"$dnsmasq" --keep-in-foreground --conf-file=/dev/null --no-resolv --no-hosts --port="$port" \
  --listen-address=127.0.0.1 --bind-interfaces --pid-file= --local=/test/ \
  --mx-host=$domain,mx1.$domain,10 --mx-host=$domain,mx2.$domain,20 --log-facility="$tmp/dnsmasq.log" &
pid=$!
trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; rm -rf "$tmp"' EXIT

dig_once() { dig +short +tries=1 +time=5 -p "$port" @127.0.0.1 "$domain" MX; }
for _ in $(seq 50); do
  dig_once 2>/dev/null | grep -q "mx1.$domain" && break
  sleep 0.1
done

# The program reads its DNS server from the environment and its local domain from a
# resolver file of its own (so no reverse lookup of the server is timed).
printf 'domain lan.%s\n' "$domain" > "$tmp/resolv.conf"
export CORVENA_RESOLV_CONF=$tmp/resolv.conf CORVENA_DNS_SERVER=127.0.0.1:$port

best=$("$mxquery" "$domain" | head -n1)
[ "$best" = "mx1.$domain" ] || { echo "mxquery answered '$best', not mx1.$domain" >&2; exit 1; }
dig_once | grep -q "^10 mx1.$domain.$" || { echo "dig did not find mx1.$domain" >&2; exit 1; }

# Turn about, so a change of the machine's load weighs on both alike.
now() { date +%s%N; }
mx_ns=0
dig_ns=0
for _ in $(seq "$count"); do
  t0=$(now)
  "$mxquery" "$domain" > /dev/null
  t1=$(now)
  dig_once > /dev/null
  t2=$(now)
  mx_ns=$(( mx_ns + t1 - t0 ))
  dig_ns=$(( dig_ns + t2 - t1 ))
done

echo "lookups=$count domain=$domain server=127.0.0.1:$port (dnsmasq $("$dnsmasq" --version | head -n1 | awk '{print $3}'))"
awk -v n="$count" -v m="$mx_ns" -v d="$dig_ns" 'BEGIN {
  printf "mxquery: %.3f s in all, %.2f ms a lookup\n", m / 1e9, m / 1e6 / n
  printf "dig:     %.3f s in all, %.2f ms a lookup\n", d / 1e9, d / 1e6 / n
  printf "ratio=%.3f\n", m / d
}'
