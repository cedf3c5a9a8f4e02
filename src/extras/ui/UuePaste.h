#pragma once

#include "extras/ui/FilePaste.h"

// "Paste UUE": the file's uuencoded block (see Uuencode.h), its length known
// exactly before encoding.
PasteEncoding uuePasteEncoding();

class UuePaste : public FilePaste {
    Q_OBJECT
public:
    explicit UuePaste(const PasteControls& controls, QObject* parent = nullptr)
        : FilePaste(uuePasteEncoding(), controls, parent) {}
};
