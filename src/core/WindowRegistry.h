#pragma once

#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

// Owns the windows that live for the whole run (created at start-up or on
// first use) under their global instance names ("frmbook", "frmAddBook"),
// the command table that the main window routes its menu items through,
// and the services a lower subsystem calls in a higher one.
class WindowRegistry
{
public:
    using Factory = std::function<QWidget *()>;
    using Command = std::function<void()>;

    static WindowRegistry &instance();

    // A window made at start-up (in registration order) or on first use.
    void addWindow(const QString &name, Factory factory, bool atStartup = false);
    bool hasWindow(const QString &name) const;
    // Creates the window on first use; nullptr for an unknown name.
    QWidget *window(const QString &name);
    // The window only if it exists already.
    QWidget *existing(const QString &name) const;
    template <class T> T *get(const QString &name) { return qobject_cast<T *>(window(name)); }
    void createStartupWindows();
    QStringList startupNames() const;

    // Commands by the object name of the menu item that starts them.
    void addCommand(const QString &objectName, Command command);
    bool hasCommand(const QString &objectName) const;
    bool run(const QString &objectName);

    // Services declared as interfaces in core, implemented higher up.
    template <class I> void setService(std::shared_ptr<I> service)
    {
        m_services[std::type_index(typeid(I))] = std::move(service);
    }
    template <class I> I *service() const
    {
        auto it = m_services.find(std::type_index(typeid(I)));
        return it == m_services.end() ? nullptr : static_cast<I *>(it->second.get());
    }

    // Destroys every window (newest first); used at exit and by tests.
    void destroyWindows();
    // Forgets windows, commands and services; tests start from nothing.
    void reset();

private:
    struct Entry {
        Factory factory;
        bool atStartup = false;
        QPointer<QWidget> widget;
    };
    QHash<QString, Entry> m_windows;
    QStringList m_order;
    QStringList m_created;
    QHash<QString, Command> m_commands;
    std::unordered_map<std::type_index, std::shared_ptr<void>> m_services;
};
