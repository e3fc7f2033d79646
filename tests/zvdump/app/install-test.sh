#!/usr/bin/env bash
# zvdump as a user installs it: `cmake --install` and `make install` into
# temporary prefixes (DESTDIR), the installed program run, its man page
# rendered, and its bash and zsh completions loaded and asked.
#   install-test.sh SOURCE_DIR BUILD_DIR WORK_DIR
set -euo pipefail
source_dir=$1
build=$2
work=$3
rm -rf "$work"
mkdir -p "$work"
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# cmake --install into DESTDIR with a prefix of the test's own.
prefix=/opt/zvdump-test
root=$work/cmake-root
DESTDIR=$root cmake --install "$build" --prefix "$prefix" >"$work/cmake-install.log"
installed=$root$prefix
for file in bin/zvdump share/man/man1/zvdump.1 share/bash-completion/completions/zvdump \
  share/zsh/site-functions/_zvdump lib/libZVCoreMySQLDump.so lib/ZVCoreMySQLDump_Res.strings; do
  [ -e "$installed/$file" ] || fail "cmake --install put no $file under the prefix"
done

# The library's SONAME carries its major version, and the file is there.
soname=$(readelf -d "$installed/lib/libZVCoreMySQLDump.so" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
case "$soname" in
  libZVCoreMySQLDump.so.[0-9]*) [ -e "$installed/lib/$soname" ] || fail "no $soname installed" ;;
  *) fail "the library's SONAME is '$soname', not versioned" ;;
esac

# The installed program runs from its place and says what the build's does.
"$installed/bin/zvdump" --version | grep -q '^zvdump [0-9]' || fail "installed zvdump --version"
cmp -s <("$installed/bin/zvdump" --help) <("$build/zvdump/zvdump" --help) ||
  fail "installed zvdump --help differs from the build's"

# make install honours PREFIX and DESTDIR.
make_root=$work/make-root
make -s -C "$source_dir" install BUILD="$build" PREFIX=/usr/zvtest DESTDIR="$make_root" JOBS=2 \
  >"$work/make-install.log" 2>&1 || fail "make install failed (see $work/make-install.log)"
for file in bin/zvdump share/man/man1/zvdump.1 share/bash-completion/completions/zvdump; do
  [ -e "$make_root/usr/zvtest/$file" ] || fail "make install put no $file under PREFIX"
done

# The man page renders without a warning and names every option --help
# names (both come from the option table).
page=$installed/share/man/man1/zvdump.1
if ! rendered=$(LC_ALL=C.UTF-8 groff -man -Tutf8 -ww -P-cbou "$page" 2>"$work/groff.log"); then
  fail "groff could not render the man page"
fi
[ -s "$work/groff.log" ] && fail "groff warns of the man page: $(head -3 "$work/groff.log")"
for section in NAME SYNOPSIS DESCRIPTION OPTIONS 'EXIT STATUS' EXAMPLES; do
  grep -q "^$section" <<<"$rendered" || fail "the man page has no $section section"
done
for help in "" load verify; do
  for option in $("$build/zvdump/zvdump" $help --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
    # groff may hyphenate a long name at a line's end; look in the unbroken source.
    grep -q -- "\\\\fB${option//-/\\\\-}\\\\fR" "$page" || fail "the man page has no entry for $option"
  done
done

# bash: the completion loads, and answers as the table says.
completion=$installed/share/bash-completion/completions/zvdump
registered=$(bash -c "source '$completion' && complete -p zvdump") || fail "bash cannot source it"
[ "$registered" = "complete -F _zvdump zvdump" ] || fail "bash registered '$registered'"
# Each row: the words on the command line (the last is the one completed),
# then the words the completion offers, all of them.
while IFS='|' read -r words expected; do
  offered=$(bash -c "source '$completion'
    COMP_WORDS=($words); COMP_CWORD=\$((\${#COMP_WORDS[@]} - 1))
    [ \"\${COMP_WORDS[COMP_CWORD]}\" = '_' ] && COMP_WORDS[COMP_CWORD]=
    _zvdump; echo \${COMPREPLY[*]}")
  [ "$offered" = "$expected" ] || fail "bash: '$words' offers '$offered', not '$expected'"
done <<'ROWS'
zvdump co|convert
zvdump convert shop.db --line-feed _|lf crlf
zvdump convert shop.db --line-feed = c|crlf
zvdump convert shop.db --no-d|--no-data --no-drop-table
zvdump load shop.db --ssl-m|--ssl-mode
zvdump convert shop.db --ssl-m|
zvdump verify shop.db --ssl-mode VER|VERIFY_CA VERIFY_IDENTITY
zvdump plan shop.db --comp|
zvdump convert shop.db --comp|--compress
zvdump load shop.db --database _|
ROWS
# A file argument offers the files there.
touch "$work/shop.db"
offered=$(cd "$work" && bash -c "source '$completion'; COMP_WORDS=(zvdump convert sho); COMP_CWORD=2
  _zvdump; echo \${COMPREPLY[*]}")
[ "$offered" = "shop.db" ] || fail "bash: a source offers '$offered', not shop.db"

# zsh: the completion function parses. CI installs zsh (scripts/install-deps);
# only a machine without it skips this one check.
if command -v zsh >/dev/null; then
  zsh -n "$installed/share/zsh/site-functions/_zvdump" || fail "zsh cannot parse _zvdump"
elif [ -n "${CI:-}" ]; then
  fail "no zsh to check the zsh completion with (scripts/install-deps installs it)"
else
  echo "install-test: no zsh here, its completion's syntax is not checked" >&2
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures failed, 0 passed" >&2
  exit 1
fi
echo "install-test: installed, ran, rendered and completed as the option table says"
