#!/bin/sh
# markdown_links.sh ROOT: every relative link of the repository's Markdown
# pages (README.md, docs/, bench/README.md, any other *.md outside the build
# folders) names a file or folder of the repository that exists, and a link
# with #heading names a heading of its page, as the page's anchors are made:
# the heading's text in lower case, without what is neither a letter, a
# digit, a space, a hyphen nor an underscore, its spaces as hyphens. Links
# in code blocks and code spans are no links; http:, https: and mailto: ones
# are not followed.
set -u
root=$(cd "$1" && pwd -P)
pages=$(cd "$root" && find . -name '*.md' -not -path './build*' -not -path './.git/*' | sed 's|^\./||' | sort)
if [ -z "$pages" ]; then
  echo "FAIL: no Markdown page under $root"
  exit 1
fi
failed=0 links=0
# anchors PAGE: the anchors of PAGE's headings, one a line.
anchors() {
  awk '/^```/ { block = !block; next }
    !block && /^#+ / {
      sub(/^#+ +/, ""); gsub(/`/, ""); $0 = tolower($0)
      gsub(/[^a-z0-9 _-]/, ""); gsub(/ /, "-"); print
    }' "$1"
}
# Each link as "LINE TARGET", outside code blocks and code spans.
list_links() {
  awk '/^```/ { block = !block; next }
    block { next }
    {
      line = $0; gsub(/`[^`]*`/, "", line)
      while (match(line, /\]\([^)]*\)/)) {
        print NR, substr(line, RSTART + 2, RLENGTH - 3)
        line = substr(line, RSTART + RLENGTH)
      }
    }' "$1"
}
while IFS= read -r page; do
  folder=$(dirname "$page")
  links_of_page=$(list_links "$root/$page")
  [ -n "$links_of_page" ] || continue
  while read -r line target; do
    case $target in
      http:* | https:* | mailto:*) continue ;;
    esac
    links=$((links + 1))
    # <a b.md> and a%20b.md both name "a b.md".
    case $target in "<"*">") target=${target#<} target=${target%>} ;; esac
    case $target in *%20*) target=$(printf '%s\n' "$target" | sed 's/%20/ /g') ;; esac
    path=${target%%#*}
    anchor=
    case $target in *'#'*) anchor=${target#*#} ;; esac
    if [ -z "$path" ]; then
      file=$root/$page
    else
      file=$root/$folder/$path
      if [ ! -e "$file" ]; then
        echo "FAIL: $page:$line: the link '$target' names $path, which does not exist"
        failed=1
        continue
      fi
      resolved=$(cd "$(dirname "$file")" && pwd -P)
      case $resolved/ in
        "$root"/*) ;;
        *)
          echo "FAIL: $page:$line: the link '$target' leads out of the repository"
          failed=1
          continue
          ;;
      esac
    fi
    if [ -n "$anchor" ]; then
      case $file in
        *.md) ;;
        *)
          echo "FAIL: $page:$line: the link '$target' names a heading of a file that is no Markdown page"
          failed=1
          continue
          ;;
      esac
      if ! anchors "$file" | grep -qxF -- "$anchor"; then
        echo "FAIL: $page:$line: the link '$target' names the heading #$anchor, which ${path:-$page} does not have"
        failed=1
      fi
    fi
  done <<EOF
$links_of_page
EOF
done <<EOF
$pages
EOF
if [ "$links" -eq 0 ]; then
  echo "FAIL: the Markdown pages hold no relative link at all; README should link its pages"
  exit 1
fi
[ "$failed" -eq 0 ] && echo "PASS: every relative link of the Markdown pages ($links of them) names what exists"
exit "$failed"
