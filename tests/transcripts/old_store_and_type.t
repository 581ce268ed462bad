# What typeclip 0.0.1 left behind reads as it did: its clipboard store and a
# type whose code it kept beside the value.
# The store of a copy of image/x-old-store, byte for byte as 0.0.1 wrote it.
$ d=$BE_BOOT_VOLUME/home/config/settings/typeclip/clipboard; mkdir -p $d; chmod 700 $d; printf '\x54\x43\x42\x32\x01\x00\x00\x00\x31\x42\x4f\x46\x01\x00\x00\x43\x43\x00\x00\x00\x00\x00\x00\x00\x01\x0b\x52\x54\x53\x43\x18\x12\x54\x6f\x6c\x76\x61\x72\x69\x6e\x2d\x42\x72\x61\x73\x73\x77\x6f\x6c\x64\x12\x00\x00\x00\x69\x6d\x61\x67\x65\x2f\x78\x2d\x6f\x6c\x64\x2d\x73\x74\x6f\x72\x65\x00\x00\x00\x00\xfe\x1c\x53\xf9' >$d/system; chmod 600 $d/system
$ tracker clipboard
BMessage(0x00000000) {
	Tolvarin-Brasswold (CSTR, 1 value)
		[0] "image/x-old-store"
}
$ touch a; tracker run Quennick a

Quennick -- process_refs()
file_node.SetTo() B_OK 
Trying to get a BMess pointer to clipboard...
Ok, passed that clause.
BMessage(0x00000000) {
	Tolvarin-Brasswold (CSTR, 1 value)
		[0] "image/x-old-store"
}
clipper is not NULL. Good.
Ok, got the string from clipper..
type: image/x-old-store
Passed the FindString clause.
Passed the Unlock clause.
write_type() 
Adding TYPE: image/x-old-store to file.

BEOS:TYPE = image/x-old-store: image/x-old-store	18

$ types a
a: image/x-old-store^@
# A type written by 0.0.1 with the code MIMS in its companion attribute:
# the type reads as its bytes say, and the old code is an attribute like
# any other.
$ touch kept; setfattr -n user.BEOS:TYPE -v 0x746578742f782d6b65707400 kept; setfattr -n user.be.type.BEOS:TYPE -v 0x534d494d kept; setfattr -n user.mime_type -v text/x-kept kept
$ tracker attr list --long kept
RAWT	4	be.type.BEOS:TYPE
CSTR	12	BEOS:TYPE
$ tracker run Lodestrel kept

Lodestrel -- process_refs()
msg->FindRef()B_OK 
file_entry.SetTo()B_OK 
file_node.SetTo()B_OK 
read_type() : file_node.GetAttrInfo : B_OK 
Storing type in BString type.
read_type():type : text/x-kept
read_bytes: 12
buffer length: 11
read_type() succesfull. :)

$ tracker clipboard
BMessage(0x00000000) {
	Tolvarin-Brasswold (CSTR, 1 value)
		[0] "text/x-kept"
}
