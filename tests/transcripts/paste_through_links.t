# A link stands for the file it leads to, in another folder under another
# name, also at the end of a chain through a third folder: that file is
# written, and neither a file of the link's name beside the target nor one
# of the target's name beside the link.
$ touch source; tracker attr set source BEOS:TYPE --string text/new
$ tracker run Lodestrel source >/dev/null
$ mkdir elsewhere third; touch elsewhere/target elsewhere/link elsewhere/end elsewhere/chain target third/end
$ ln -s elsewhere/target link; ln -s ../elsewhere/end third/hop; ln -s third/hop chain
$ tracker run Quennick link chain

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

BEOS:TYPE = text/new: text/new	9

$ types elsewhere/target elsewhere/end elsewhere/link elsewhere/chain target third/end
elsewhere/target: text/new^@
elsewhere/end: text/new^@
elsewhere/link: (no type)
elsewhere/chain: (no type)
target: (no type)
third/end: (no type)
$ readlink link chain third/hop
elsewhere/target
third/hop
../elsewhere/end
