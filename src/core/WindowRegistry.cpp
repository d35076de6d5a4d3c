/*
 * Keeps windows, commands and services in tables filled by registration and looked up by name or
 * type. A window's factory runs when the window is first asked for, and the order of creation is
 * recorded so that destruction can run backwards. Factories and commands may call back into the
 * registry, so the code avoids holding iterators across those calls.
 */
#include "core/WindowRegistry.h"

WindowRegistry &WindowRegistry::instance()
{
    static WindowRegistry registry;
    return registry;
}

// Registering a known name again replaces its factory and flag but keeps its place in the order
// and any widget already made.
void WindowRegistry::addWindow(const QString &name, Factory factory, bool atStartup)
{
    if (!m_windows.contains(name))
        m_order.append(name);
    Entry &e = m_windows[name];
    e.factory = std::move(factory);
    e.atStartup = atStartup;
}

bool WindowRegistry::hasWindow(const QString &name) const
{
    return m_windows.contains(name);
}

QWidget *WindowRegistry::window(const QString &name)
{
    auto it = m_windows.find(name);
    if (it == m_windows.end())
        return nullptr;
    if (!it->widget) {
        QWidget *w = it->factory();
        if (!w)
            return nullptr;
        if (w->objectName().isEmpty())
            w->setObjectName(name);
        // The factory may have created other registered windows; look up again.
        it = m_windows.find(name);
        it->widget = w;
        // A window deleted elsewhere empties its QPointer and is built anew; its old entry goes,
        // so the name stands once, at its newest place.
        m_created.removeAll(name);
        m_created.append(name);
    }
    return it->widget;
}

QWidget *WindowRegistry::existing(const QString &name) const
{
    auto it = m_windows.constFind(name);
    return it == m_windows.constEnd() ? nullptr : it->widget.data();
}

void WindowRegistry::createStartupWindows()
{
    // Iterates over a copy, as a factory may register further windows.
    const QStringList order = m_order;
    for (const QString &name : order) {
        if (m_windows.value(name).atStartup)
            window(name);
    }
}

QStringList WindowRegistry::startupNames() const
{
    QStringList names;
    for (const QString &name : m_order) {
        if (m_windows.value(name).atStartup)
            names.append(name);
    }
    return names;
}

void WindowRegistry::addCommand(const QString &objectName, Command command)
{
    m_commands.insert(objectName, std::move(command));
}

bool WindowRegistry::hasCommand(const QString &objectName) const
{
    return m_commands.contains(objectName);
}

bool WindowRegistry::run(const QString &objectName)
{
    auto it = m_commands.constFind(objectName);
    if (it == m_commands.constEnd())
        return false;
    // Runs a copy, so the command may replace its own table entry.
    const Command command = it.value();
    command();
    return true;
}

void WindowRegistry::destroyWindows()
{
    while (!m_created.isEmpty()) {
        const QString name = m_created.takeLast();
        auto it = m_windows.find(name);
        if (it != m_windows.end() && it->widget) {
            QWidget *w = it->widget;
            // Cleared before the delete, so that a lookup during destruction finds no
            // half-destroyed window.
            it->widget = nullptr;
            delete w;
        }
    }
}

void WindowRegistry::reset()
{
    // Must come first: it finds the widgets through m_windows.
    destroyWindows();
    m_windows.clear();
    m_order.clear();
    m_commands.clear();
    m_services.clear();
}
