# Folders that are not the add-on folder, though they look like it or lie
# next to it: the tool offers to move (here it is told not to). The folder
# is printed verbatim, never as a format; outside the boot volume it is
# the folder of the host.
$ cd $BE_BOOT_VOLUME/home/config/add-ons; for folder in tracker . Tracker/old "$BE_BOOT_VOLUME/100%d %s%n"; do mkdir -p "$folder"; cp Tracker/Lodestrel "$folder/"; done
$ BE_ALERT_CHOICE=0 $BE_BOOT_VOLUME/home/config/add-ons/tracker/Lodestrel

Lodestrel -- main()
addon_is_at_home():my_app_entry.SetTo()B_OK 
addon_is_at_home():my_app_path.SetTo()B_OK 
/boot/home/config/add-ons/tracker/
$ BE_ALERT_CHOICE=0 $BE_BOOT_VOLUME/home/config/add-ons/Lodestrel

Lodestrel -- main()
addon_is_at_home():my_app_entry.SetTo()B_OK 
addon_is_at_home():my_app_path.SetTo()B_OK 
/boot/home/config/add-ons/
$ BE_ALERT_CHOICE=0 $BE_BOOT_VOLUME/home/config/add-ons/Tracker/old/Lodestrel

Lodestrel -- main()
addon_is_at_home():my_app_entry.SetTo()B_OK 
addon_is_at_home():my_app_path.SetTo()B_OK 
/boot/home/config/add-ons/Tracker/old/
$ BE_ALERT_CHOICE=0 "$BE_BOOT_VOLUME/100%d %s%n/Lodestrel"

Lodestrel -- main()
addon_is_at_home():my_app_entry.SetTo()B_OK 
addon_is_at_home():my_app_path.SetTo()B_OK 
/boot/100%d %s%n/
$ cp $BE_BOOT_VOLUME/home/config/add-ons/Tracker/Lodestrel ..
$ BE_ALERT_CHOICE=0 ../Lodestrel | sed "s|^$(cd .. && pwd)/\$|SCRATCH/|"

Lodestrel -- main()
addon_is_at_home():my_app_entry.SetTo()B_OK 
addon_is_at_home():my_app_path.SetTo()B_OK 
SCRATCH/
# None of them moved.
$ cd .. && find . -name Lodestrel | sort
./Lodestrel
./boot/100%d %s%n/Lodestrel
./boot/home/config/add-ons/Lodestrel
./boot/home/config/add-ons/Tracker/Lodestrel
./boot/home/config/add-ons/Tracker/old/Lodestrel
./boot/home/config/add-ons/tracker/Lodestrel
