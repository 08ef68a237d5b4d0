# Sourced by scripts/test, scripts/bench and scripts/run: checks the Debian
# packages listed in scripts/packages.txt and installs the missing ones.
tavrin_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

tavrin_install_packages() {
    local wanted=() missing=() pkg
    while read -r pkg; do
        pkg=${pkg%%#*}
        pkg=${pkg//[[:space:]]/}
        [ -n "$pkg" ] && wanted+=("$pkg")
    done <"$tavrin_root/scripts/packages.txt"

    for pkg in "${wanted[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$pkg")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0

    if [ "$(id -u)" -ne 0 ]; then
        echo "Missing Debian packages: ${missing[*]}" >&2
        echo "Install them with: sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
        return 1
    fi
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -q || return 1
    apt-get install -y -q --no-install-recommends "${missing[@]}" || return 1
}

tavrin_jobs() {
    nproc 2>/dev/null || echo 2
}
