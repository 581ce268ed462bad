// The shared handle on a folder that entry_refs into it hold, and the
// private access of the Storage Kit classes to one another.
#ifndef LIBBE_ENTRY_FOLDER_H
#define LIBBE_ENTRY_FOLDER_H

#include <sys/types.h>

#include <atomic>
#include <string>

#include <Entry.h>
#include <SupportDefs.h>

class BDirectory;
class BNode;

namespace BPrivate
{

// One open folder: an O_PATH descriptor and the folder's absolute host
// path, counted by the refs that hold it. Every live handle is listed by
// (device, inode), so a ref made from those numbers finds its folder, and
// two ways of naming one folder share one handle. When no descriptor can
// be had (the process ran out of them) the handle keeps only the path.
class EntryFolder
{
public:
	// A held handle on the folder at host path text (relative to the
	// current folder or absolute), or NULL and the status in *status.
	static EntryFolder* Open(const std::string& text, status_t* status);
	// A held handle on the folder that descriptor fd stands for (fd stays
	// the caller's), or NULL and the status.
	static EntryFolder* FromDescriptor(int fd, status_t* status);
	// A held handle on the live folder (device, inode), or NULL.
	static EntryFolder* Find(dev_t device, ino_t inode);

	void Acquire();
	void Release();

	// The descriptor for *at() calls, or -1 when only the path is kept.
	int Descriptor() const
	{
		return fDescriptor;
	}
	const std::string& Path() const
	{
		return fPath;
	}
	dev_t Device() const
	{
		return fDevice;
	}
	ino_t Inode() const
	{
		return fInode;
	}

private:
	EntryFolder(int descriptor, const std::string& path, dev_t device,
	            ino_t inode);
	~EntryFolder();

	static EntryFolder* _Adopt(int descriptor, const std::string& path,
	                           const struct stat& st);
	static void _Remember(EntryFolder* folder, const std::string& text);
	bool _TryAcquire();

	friend struct FolderRegistry;

	std::atomic<int32> fReferences;
	int fDescriptor;
	std::string fPath;
	dev_t fDevice;
	ino_t fInode;
};

// Where the entry of a ref is, in the form the *at() calls take: the
// folder's descriptor and the name, or AT_FDCWD and the full host path.
struct entry_location {
	int folder;
	const char* name;
	std::string path; // holds the full path when folder is AT_FDCWD
};

class EntryRefAccess
{
public:
	static EntryFolder* Folder(const entry_ref& ref)
	{
		return ref.fFolder;
	}
	// Set ref to name in folder; takes over the caller's hold on folder.
	static status_t Set(entry_ref* ref, EntryFolder* folder, const char* name);

	// B_OK and where ref's entry is; B_BAD_VALUE for a ref without a name
	// or with a '/' in it; B_ENTRY_NOT_FOUND when its folder is unknown.
	static status_t Locate(const entry_ref& ref, entry_location* where);
	// The absolute host path of ref's entry ("." names the folder itself).
	static status_t HostPath(const entry_ref& ref, std::string* path);

	static const entry_ref& Ref(const BEntry& entry)
	{
		return entry.fRef;
	}
	static int Descriptor(const BNode& node);
	// The handle refs into dir share, made on first use; not held.
	static EntryFolder* Folder(const BDirectory& dir, status_t* status);
};

// The ref for a host path (absolute or relative): the handle of its folder
// and its last component; "." and ".." are resolved on the disk, and the
// root is the folder "/" named ".". B_OK; B_ENTRY_NOT_FOUND when the folder
// is missing; B_NOT_A_DIRECTORY; or the failing call's status.
status_t ref_for_host_path(std::string path, entry_ref* ref);

// The host path of the folder or file that descriptor fd stands for.
status_t descriptor_path(int fd, std::string* path);

} // namespace BPrivate

#endif
