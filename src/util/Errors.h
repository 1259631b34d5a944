#pragma once
#include <QString>

#include <exception>
#include <string>

// Ends the current user action without any message.
class SilentAbort : public std::exception {
public:
    const char *what() const noexcept override { return "Operation aborted"; }
};

// A failure whose message is a string-table key (resolved in the current
// language when it is shown) plus an optional literal suffix such as " Code:30".
class KeyedError : public std::exception {
public:
    explicit KeyedError(QString key, QString suffix = {})
        : m_key(std::move(key)), m_suffix(std::move(suffix)),
          m_what((m_key + m_suffix).toStdString())
    {
    }
    const QString &key() const { return m_key; }
    const QString &suffix() const { return m_suffix; }
    // The message in the current language.
    QString text() const;
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    QString m_key;
    QString m_suffix;
    std::string m_what;
};

// A failure with a literal message (a file name, a system reason).
class TextError : public std::exception {
public:
    explicit TextError(QString text) : m_text(std::move(text)), m_what(m_text.toStdString()) {}
    const QString &text() const { return m_text; }
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    QString m_text;
    std::string m_what;
};
