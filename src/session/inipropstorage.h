#pragma once

#include <QObject>
#include <QString>

class TForm;

// Keeps the owner window's listed properties in the session file between runs.
class TIniPropStorage : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString IniFileName READ IniFileName WRITE setIniFileName)
    Q_PROPERTY(QString IniSection READ IniSection WRITE setIniSection)
    Q_PROPERTY(bool Active READ Active WRITE setActive)

public:
    explicit TIniPropStorage(TForm *owner);

    QString IniFileName() const { return m_iniFileName; }
    void setIniFileName(const QString &name) { m_iniFileName = name; }
    QString IniSection() const { return m_iniSection; }
    void setIniSection(const QString &name) { m_iniSection = name; }
    bool Active() const { return m_active; }
    void setActive(bool on) { m_active = on; }

    void Restore();
    void Save();

private:
    TForm *m_owner;
    QString m_iniFileName;
    QString m_iniSection;
    bool m_active = true;
};
