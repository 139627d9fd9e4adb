#!/bin/sh
# po.sh update | check [TEMPLATE_OUT]
#
# The message catalogues of the gettext domain "install" (po/):
#   update  extracts the translatable texts of the installer and its toolkit
#           into po/install.pot and merges them into every po/<lang>.po
#           listed in po/LINGUAS; new texts arrive untranslated, changed ones
#           fuzzy, both for the translators to finish.
#   check   fails when po/install.pot is not what the sources give (a text
#           was added or changed without "update"), or when a catalogue does
#           not compile with its format directives checked, or lacks a
#           translation of any text of the template, or holds a fuzzy one.
# Needs the gettext tools (xgettext, msgmerge, msgfmt, msgcmp).
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

# The product's version, as the installer states it.
version=$(sed -n 's/^#define PRODUCT_VERSION "\(.*\)"$/\1/p' Sources/Utilities/Installer/Linux/product.h)

# Writes the template of the current sources to $1.  Only file names are
# recorded, not line numbers, so that moving a text keeps the template
# current; the order is the sources' order.
extract() {
  # xgettext warns that no address for reports on the texts is given: there
  # is none; its messages are shown only when it fails.
  # shellcheck disable=SC2046
  if ! xgettext --language=C++ --from-code=UTF-8 --keyword=_ --keyword=N_ \
    --add-comments=TRANSLATORS: --add-location=file --sort-by-file \
    --package-name="Corvane Management Console installer" --package-version="$version" \
    --copyright-holder="Corvane Systems" \
    -o "$1" $(find Sources/Utilities/Installer/Linux -name '*.cpp' ! -name '*_test.cpp' | LC_ALL=C sort) \
    2>"$1.messages"; then
    cat "$1.messages" >&2
    rm -f "$1.messages"
    return 1
  fi
  rm -f "$1.messages"
}

# The template without its creation date, which changes on every extraction.
undated() { grep -v '^"POT-Creation-Date:' "$1"; }

languages() { grep -v '^#' po/LINGUAS | tr -s ' \t' '\n' | grep -v '^$'; }

case "${1:-}" in
update)
  extract po/install.pot.new
  if [ -f po/install.pot ] && [ "$(undated po/install.pot)" = "$(undated po/install.pot.new)" ]; then
    rm po/install.pot.new   # unchanged: keep the old date, so nothing shows as modified
  else
    mv po/install.pot.new po/install.pot
  fi
  for lang in $(languages); do
    msgmerge --quiet --update --backup=none --previous --add-location=file po/"$lang".po po/install.pot
  done
  ;;
check)
  tmp=$(mktemp -d)
  trap 'rm -rf "$tmp"' EXIT
  extract "$tmp/install.pot"
  status=0
  undated po/install.pot >"$tmp/tree.pot"
  if ! undated "$tmp/install.pot" | diff -u "$tmp/tree.pot" -; then
    echo "po/install.pot is stale: run scripts/po.sh update and translate the new texts" >&2
    status=1
  fi
  for lang in $(languages); do
    if ! msgfmt --check --output-file=/dev/null po/"$lang".po; then
      echo "po/$lang.po does not compile cleanly" >&2
      status=1
    fi
    # msgcmp counts neither untranslated nor fuzzy entries as present.
    if ! msgcmp po/"$lang".po "$tmp/install.pot"; then
      echo "po/$lang.po lacks translations of texts of the template" >&2
      status=1
    fi
    if [ -n "$(msgattrib --only-fuzzy --no-obsolete po/"$lang".po)" ]; then
      echo "po/$lang.po holds fuzzy translations" >&2
      status=1
    fi
  done
  exit $status
  ;;
*)
  echo "usage: $0 update | check" >&2
  exit 2
  ;;
esac
