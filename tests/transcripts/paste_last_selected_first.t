# needs root: an immutable file (chattr +i)
# Quennick (paste) writes the type on the clipboard to every selected
# plain file, the last selected first, and stops at the first write that
# fails: c is written, b refuses, and a is never reached.
$ touch source a b c; tracker attr set source BEOS:TYPE --string text/new
$ tracker run Lodestrel source >/dev/null
$ tracker attr set a BEOS:TYPE --string text/a; tracker attr set b BEOS:TYPE --string text/b
$ chattr +i b
$ tracker run Quennick a b c

Quennick -- process_refs()
file_node.SetTo() B_OK 
Trying to get a BMess pointer to clipboard...
Ok, passed that clause.
BMessage(0x00000000) {
	Tolvarin-Brasswold (CSTR, 1 value)
		[0] "text/new"
}
clipper is not NULL. Good.
Ok, got the string from clipper..
type: text/new
Passed the FindString clause.
Passed the Unlock clause.
write_type() 
Adding TYPE: text/new to file.

BEOS:TYPE = text/new: text/new	9
Adding TYPE: text/new to file.
Writing the BEOS:TYPE attribute: 
 Written_bytes != Length+1.

! tracker: Quennick: b: not allowed to change its type: it is immutable; 1 of 3 files typed
[exit 1]
$ chattr -i b
$ types a b c
a: text/a^@
b: text/b^@
c: text/new^@
