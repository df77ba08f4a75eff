# Sourced by the package tests: what an installed binary must be, read with readelf.
# check_installed_binary FILE: stripped (no symbol table, debug information or compiler notes),
# position-independent, full RELRO (GNU_RELRO and BIND_NOW) and built with the stack protector.
check_installed_binary() {
    local bin=$1 sections dynamic segments symbols
    sections=$(readelf -S -W "$bin") || fail "readelf cannot read $bin"
    ! grep -qE '\.symtab|\.debug_' <<<"$sections" || fail "$bin is not stripped"
    ! grep -qE '\] \.(comment|note) ' <<<"$sections" || fail "$bin keeps .comment or .note"
    dynamic=$(readelf -d -W "$bin")
    grep -qE '\(FLAGS\) +.*BIND_NOW|\(FLAGS_1\) +.*NOW' <<<"$dynamic" || fail "$bin is not linked with BIND_NOW"
    grep -qE '\(FLAGS_1\) +.*PIE' <<<"$dynamic" || fail "$bin is not position-independent"
    segments=$(readelf -l -W "$bin")
    grep -q GNU_RELRO <<<"$segments" || fail "$bin has no RELRO segment"
    symbols=$(readelf --dyn-syms -W "$bin")
    grep -q ' __stack_chk_fail@' <<<"$symbols" || fail "$bin is not built with the stack protector"
}
