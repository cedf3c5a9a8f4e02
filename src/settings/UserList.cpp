#include "UserList.h"

#include "project/Project.h"

bool ListAcceptsEntry(const QStringList& entries, const QString& text) {
    if (text.isEmpty() || entries.size() >= MaxListCount)
        return false;
    const QString upper = text.toUpper();
    for (const QString& entry : entries) {
        if (entry.toUpper() == upper)
            return false;
    }
    return true;
}
