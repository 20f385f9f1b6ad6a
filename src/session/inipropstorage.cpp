#include "session/inipropstorage.h"

#include "platform/controls.h"

// The store is wired to its owner's creation and close; reading and writing the file
// come with the session file format.

TIniPropStorage::TIniPropStorage(TForm *owner)
    : QObject(owner)
    , m_owner(owner)
{}

void TIniPropStorage::Restore() {}

void TIniPropStorage::Save() {}
