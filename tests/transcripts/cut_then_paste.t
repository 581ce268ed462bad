# A cut and a paste move a type from one file to another.
$ touch from to; tracker attr set from BEOS:TYPE --string image/png
$ tracker run Harrowin from

Harrowin -- process_refs()
msg->FindRef()B_OK 
file_entry.SetTo()B_OK 
file_node.SetTo()B_OK 
read_type() : file_node.GetAttrInfo : B_OK 
Storing type in BString type.
read_type():type : image/png
read_bytes: 10
buffer length: 9
read_type() successful. :)

remove_type() 
Removing TYPE of file.
$ tracker run Quennick to

Quennick -- process_refs()
file_node.SetTo() B_OK 
Trying to get a BMess pointer to clipboard...
Ok, passed that clause.
BMessage(0x00000000) {
	Tolvarin-Brasswold (CSTR, 1 value)
		[0] "image/png"
}
clipper is not NULL. Good.
Ok, got the string from clipper..
type: image/png
Passed the FindString clause.
Passed the Unlock clause.
write_type() 
Adding TYPE: image/png to file.

BEOS:TYPE = image/png: image/png	10

$ types from to
from: (no type)
to: image/png^@
