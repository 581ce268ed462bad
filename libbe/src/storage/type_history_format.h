// The layout of one run's file in the history (type_history.h), written and
// read here alone. Little-endian throughout.
//
// Header: the magic "TCH1", the version (u32, 1), the length of what
// follows up to its CRC (u32), the start time (i64, seconds), the user
// (u32), flags (u32: 1 the type's text xattr was on), the tool's name and
// the folder (u32 length and bytes each), the run's value (u8 1 and u32
// length and bytes, or u8 0 for a removal), and the CRC-32 of everything
// after the magic. The magic is written last, so that a file whose header
// was not finished reads as empty.
//
// Records follow, each its length (u32, of kind and body), its kind (u8),
// its body, and the CRC-32 of kind and body; the length is written last, and
// a length of 0 ends the file (the rest of a killed run's file is zeros).
// - folder: its index (u32), device and inode (u64 each), its path (rest).
// - file: its folder's index (u32), device and inode (u64 each), the
//   identity's kind (u8) and two numbers (u64 each), the name (u16 length
//   and bytes), the old type (u8 0 for none, or 1 and u32 length and
//   bytes) and the new one (u8 0 for none, 1 the run's value, or 2 and u32
//   length and bytes).
// - end: nothing; the run finished.
#ifndef LIBBE_TYPE_HISTORY_FORMAT_H
#define LIBBE_TYPE_HISTORY_FORMAT_H

#include <stddef.h>

#include <string>
#include <vector>

#include <SupportDefs.h>

#include "entry_calls.h"

namespace BPrivate
{

const char kHistoryMagic[4] = {'T', 'C', 'H', '1'};
const uint32 kHistoryVersion = 1;

enum history_record_kind {
	kFolderRecord = 1,
	kFileRecord = 2,
	kEndRecord = 3,
};

// The room a record takes around its body.
const size_t kRecordFrame = 4 + 1 + 4;

struct history_header {
	int64 time = 0;
	uint32 user = 0;
	uint32 flags = 0;
	std::string tool;
	std::string folder;
	bool hasValue = false;
	std::string value;
};

const uint32 kHistoryTextXattr = 1;

struct history_folder {
	uint64 device = 0;
	uint64 inode = 0;
	std::string path;
};

// A type, or none.
struct history_type {
	bool has = false;
	std::string value;
};

struct history_file {
	uint32 folder = 0;
	file_identity identity;
	std::string name;
	history_type old;
	// 0 none, 1 the run's value, 2 value.
	uint8 newKind = 0;
	std::string newValue;
};

// The header's bytes, its magic included.
std::string encode_history_header(const history_header& header);

// Append a whole record of kind with body to out, its length included.
void append_history_record(std::string* out, uint8 kind,
                           const std::string& body);

// The bodies of records, into *out (its room kept from one to the next).
void encode_folder_body(uint32 index, const history_folder& folder,
                        std::string* out);
// A file record's body; old NULL for none; value NULL for none, or the
// run's own value (sameAsRun).
void encode_file_body(uint32 folder, const file_identity& identity,
                      const char* name, const std::string* old,
                      const void* value, size_t size, bool sameAsRun,
                      std::string* out);

// One run's file, read whole and checked.
struct history_contents {
	history_header header;
	std::vector<history_folder> folders;
	std::vector<history_file> files;
	bool finished = false;
};

// Read the size bytes at data. B_OK; B_ENTRY_NOT_FOUND for a file whose
// header was never finished (empty); B_NOT_SUPPORTED for a newer version;
// B_BAD_DATA for anything damaged, with problem said. Nothing of a file
// that fails is used.
status_t read_history(const char* data, size_t size, history_contents* out,
                      std::string* problem);

} // namespace BPrivate

#endif
