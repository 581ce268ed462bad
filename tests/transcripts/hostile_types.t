# Format directives in a type are text like any other: copied, printed and
# written unchanged.
$ touch source a; tracker attr set source BEOS:TYPE --string '%s%n%d%x%p%%%99999999s\n'
$ tracker run Lodestrel source

Lodestrel -- process_refs()
msg->FindRef()B_OK 
file_entry.SetTo()B_OK 
file_node.SetTo()B_OK 
read_type() : file_node.GetAttrInfo : B_OK 
Storing type in BString type.
read_type():type : %s%n%d%x%p%%%99999999s\n
read_bytes: 25
buffer length: 24
read_type() succesfull. :)

$ tracker run Quennick a

Quennick -- process_refs()
file_node.SetTo() B_OK 
Trying to get a BMess pointer to clipboard...
Ok, passed that clause.
BMessage(0x00000000) {
	Tolvarin-Brasswold (CSTR, 1 value)
		[0] "%s%n%d%x%p%%%99999999s\n"
}
clipper is not NULL. Good.
Ok, got the string from clipper..
type: %s%n%d%x%p%%%99999999s\n
Passed the FindString clause.
Passed the Unlock clause.
write_type() 
Adding TYPE: %s%n%d%x%p%%%99999999s\n to file.

BEOS:TYPE = %s%n%d%x%p%%%99999999s\n: %s%n%d%x%p%%%99999999s\n	25

$ types a
a: %s%n%d%x%p%%%99999999s\n^@
# A type of 64 KiB and a byte, put on the clipboard by another writer, is
# printed whole (the lines are cut here at 60 characters); the system
# refuses an attribute that large (one byte more than any file system
# takes), so the first write fails and nothing changes.
$ tracker attr set a BEOS:TYPE --string text/a; touch c; tracker attr set c BEOS:TYPE --string text/c
$ { printf application/x-; printf 'w%.0s' $(seq $((65537 - 14))); } >value
$ faults_clipboard_helper put Tolvarin-Brasswold value
status 0
$ tracker run Quennick a c | cut -c 1-60

Quennick -- process_refs()
file_node.SetTo() B_OK 
Trying to get a BMess pointer to clipboard...
Ok, passed that clause.
BMessage(0x00000000) {
	Tolvarin-Brasswold (CSTR, 1 value)
		[0] "application/x-wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww
}
clipper is not NULL. Good.
Ok, got the string from clipper..
type: application/x-wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww
Passed the FindString clause.
Passed the Unlock clause.
write_type() 
Adding TYPE: application/x-wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww
Writing the BEOS:TYPE attribute: 
 Written_bytes != Length+1.

! tracker: Quennick: c: no room left for its type; 0 of 2 files typed
$ tracker run Quennick a c | awk '{ print length($0) }' | sort -n | tail -1
65559
! tracker: Quennick: c: no room left for its type; 0 of 2 files typed
$ types a c
a: text/a^@
c: text/c^@
# The record stays for the next paste.
$ tracker clipboard | cut -c 1-60
BMessage(0x00000000) {
	Tolvarin-Brasswold (CSTR, 1 value)
		[0] "application/x-wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww
}
