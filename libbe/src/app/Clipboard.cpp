#include <Clipboard.h>

#include <Message.h>

#include "clipboard_store.h"

using BPrivate::ClipboardStore;

namespace
{

// The system clipboard exists from the moment the library is loaded, so
// that add-ons running in a host without an application object have it.
BClipboard sSystemClipboard("system");

} // namespace

BClipboard* be_clipboard = &sSystemClipboard;

BClipboard::BClipboard(const char* name, bool transient)
    : fStore(new ClipboardStore(name))
{
	(void)transient; // every clipboard here lives in its store file
}

BClipboard::~BClipboard()
{
	delete fStore;
}

const char* BClipboard::Name() const
{
	return fStore->Name();
}

bool BClipboard::Lock()
{
	return fStore->Lock();
}

void BClipboard::Unlock()
{
	fStore->Unlock();
}

bool BClipboard::IsLocked() const
{
	return fStore->IsLocked();
}

status_t BClipboard::Clear()
{
	if (!fStore->IsLocked())
		return B_NOT_ALLOWED;
	fStore->Data()->MakeEmpty();
	return B_OK;
}

status_t BClipboard::Commit()
{
	if (!fStore->IsLocked())
		return B_NOT_ALLOWED;
	return fStore->Commit();
}

status_t BClipboard::Revert()
{
	if (!fStore->IsLocked())
		return B_NOT_ALLOWED;
	fStore->Revert();
	return B_OK;
}

BMessage* BClipboard::Data() const
{
	return fStore->IsLocked() ? fStore->Data() : NULL;
}

uint32 BClipboard::SystemCount() const
{
	return fStore->SystemCount();
}
