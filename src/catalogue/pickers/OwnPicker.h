#pragma once

#include "core/WindowRegistry.h"

#include <QString>
#include <QWidget>

namespace catalogue {

// A picker of the registry, or one of the owner's own (made once, found
// again by name) when the registry has none.
template <class T> T *registryOrOwnPicker(const QString &name, QWidget *owner)
{
    if (T *shared = WindowRegistry::instance().get<T>(name))
        return shared;
    auto *own = owner->findChild<T *>(name, Qt::FindDirectChildrenOnly);
    if (!own) {
        own = new T(owner);
        own->setObjectName(name);
    }
    return own;
}

} // namespace catalogue
