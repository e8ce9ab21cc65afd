#!/bin/sh
# Build and test dependencies of this repository on Debian.
#
#   deps.sh list          packages missing on this machine, one line
#   deps.sh list --bare   packages a machine with none of the tools would get
#   deps.sh install       installs what is missing (as root), package by package
#
# Each package is asked for only when its own check finds it missing: a tool
# already on the PATH is never reinstalled, whoever packaged it. In particular
# npm is never asked for while `npm` runs: other vendors' nodejs packages ship
# npm inside and conflict with Debian's npm package.
set -eu

bare=0
mode=${1:-list}
[ "${2:-}" = "--bare" ] && bare=1

has_tool() { [ "$bare" = 0 ] && command -v "$1" >/dev/null 2>&1; }
has_file() {
    [ "$bare" = 0 ] || return 1
    for f in "$@"; do [ -e "$f" ] && return 0; done
    return 1
}

packages=""
need() { packages="$packages $1"; }

has_tool cmake      || need cmake
has_tool ninja      || need ninja-build
has_tool g++        || need g++
has_tool make       || need make
has_tool python3    || need python3
has_tool unzip      || need unzip
has_tool pkg-config || need pkg-config
has_tool openssl    || need openssl
has_tool curl       || need curl
has_tool nvim       || need neovim
has_tool wrk        || need wrk
has_tool chromium   || need chromium
has_tool sqlite3    || need sqlite3
has_tool node       || need nodejs
has_tool npm        || need npm
has_file /usr/include/gtest/gtest.h || need libgtest-dev
has_file /usr/include/x86_64-linux-gnu/curl/curl.h /usr/include/curl/curl.h || need libcurl4-openssl-dev
has_file /usr/include/pcre2.h || need libpcre2-dev
has_file /usr/lib/x86_64-linux-gnu/libsqlite3.so.0 || need libsqlite3-0
has_file /usr/share/zoneinfo/Europe/Berlin || need tzdata
has_file /etc/ssl/certs/ca-certificates.crt || need ca-certificates

packages=${packages# }

case "$mode" in
list)
    echo "$packages"
    ;;
install)
    [ -z "$packages" ] && exit 0
    if [ "$(id -u)" != 0 ]; then
        echo "missing build dependencies: $packages" >&2
        echo "install them as root: apt-get install --no-install-recommends $packages" >&2
        exit 1
    fi
    echo "installing build dependencies: $packages"
    if ! { apt-get update -qq &&
           DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $packages >/dev/null; }; then
        echo "could not install: $packages" >&2
        echo "run by hand to see why: apt-get install --no-install-recommends $packages" >&2
        exit 1
    fi
    ;;
*)
    echo "usage: deps.sh list [--bare] | install" >&2
    exit 2
    ;;
esac
