# Names with a line feed, per cent signs, bytes that are not UTF-8, a
# leading space and a leading dash, handed over NUL-separated
# (--refs-from): every file is copied from, pasted onto and cut like any
# other.
$ names=($'line\nfeed' 'per%s%n%d%%cent' $'not-utf8-\xff\xfe\xc3(' ' leading space' -dash); printf '%s\0' "${names[@]}" >list
$ while IFS= read -r -d '' f; do touch "./$f"; tracker attr set "./$f" BEOS:TYPE --string text/old; done <list
$ tracker run Lodestrel --refs-from list | grep 'type :'
read_type():type : text/old
$ touch source; tracker attr set source BEOS:TYPE --string text/new; tracker run Lodestrel source >/dev/null
$ tracker run Quennick --refs-from list | grep -c 'BEOS:TYPE = text/new'
5
$ while IFS= read -r -d '' f; do types "./$f"; done <list | cat -v
./line
feed: text/new^@
./per%s%n%d%%cent: text/new^@
./not-utf8-M-^?M-~M-C(: text/new^@
./ leading space: text/new^@
./-dash: text/new^@
$ tracker run Harrowin --refs-from list | grep -c 'Removing TYPE'
5
$ while IFS= read -r -d '' f; do types "./$f"; done <list | cat -v
./line
feed: (no type)
./per%s%n%d%%cent: (no type)
./not-utf8-M-^?M-~M-C(: (no type)
./ leading space: (no type)
./-dash: (no type)
