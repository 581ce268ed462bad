# A long list that goes back and forth between folders, names a folder in
# several ways and reaches into the boot volume: every path stands for its
# own file, and no other file changes.
$ mkdir -p one two/one; touch one/{a,b,c,d,e,untouched} two/{a,b,c} two/one/{a,b} $BE_BOOT_VOLUME/x
$ printf '%s\0' one/a one/b two/a one/c ./two/b two/../one/d two/one/a $BE_BOOT_VOLUME/x one/e "$PWD/two/c" two/one/b >list
$ touch source; tracker attr set source BEOS:TYPE --string text/new; tracker run Lodestrel source >/dev/null
$ tracker run Quennick --refs-from list | grep -c 'BEOS:TYPE = text/new'
11
$ types one/* two/* two/one/* $BE_BOOT_VOLUME/x | sed "s|$BE_BOOT_VOLUME|/boot|"
one/a: text/new^@
one/b: text/new^@
one/c: text/new^@
one/d: text/new^@
one/e: text/new^@
one/untouched: (no type)
two/a: text/new^@
two/b: text/new^@
two/c: text/new^@
two/one: (no type)
two/one/a: text/new^@
two/one/b: text/new^@
/boot/x: text/new^@
