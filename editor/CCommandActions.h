// CCommandActions: one action per command id, with its menu text, keys, prompt and tooltip.
#pragma once

#include <QHash>
#include <QObject>

class QAction;

class CCommandActions : public QObject {
    Q_OBJECT
public:
    explicit CCommandActions(QObject* parent);

    // The action of a command (null for an unknown id).
    QAction* Action(int id) const { return m_actions.value(id); }
    const QHash<int, QAction*>& All() const { return m_actions; }

signals:
    // An action was triggered; its command id.
    void Command(int id);

private:
    QAction* Make(int id, const QString& text, const QString& keys = QString(), bool checkable = false);

    QHash<int, QAction*> m_actions;
};
