# A tool whose entry is gone by the time it looks where it lies (removed
# before the start, started through a descriptor still open on it) cannot
# set its node: each prints its own message (Quennick's ends without a line
# feed) and ends with 1 before any offer.
$ mkdir ../apps; mv $BE_BOOT_VOLUME/home/config/add-ons/Tracker/* ../apps/
$ exec 3<../apps/Harrowin; rm ../apps/Harrowin; BE_ALERT_CHOICE=1 /proc/self/fd/3

Harrowin -- main()
Uh, Hullo?..
 It's so dark I can't see where I am..
[exit 1]
$ exec 3<../apps/Lodestrel; rm ../apps/Lodestrel; BE_ALERT_CHOICE=1 /proc/self/fd/3

Lodestrel -- main()
Uh, Hullo?..
 It's so dark I can't see where I am..
[exit 1]
$ exec 3<../apps/Quennick; rm ../apps/Quennick; BE_ALERT_CHOICE=1 /proc/self/fd/3

Quennick -- main()
Uh, Hullo?..
 It's so dark I can't see where I am.. (no-eol)
[exit 1]
$ tracker list
