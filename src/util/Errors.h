#pragma once
#include <QString>

#include <exception>
#include <string>

// Ends the current user action without any message.
class SilentAbort : public std::exception {
public:
    const char *what() const noexcept override { return "Operation aborted"; }
};

// Every failure this program raises on purpose: it carries the message the
// user is shown, in the current language. The boundaries (RunUserAction,
// ksv50ctl) catch this one type and show text().
class TAppError : public std::exception {
public:
    virtual QString text() const = 0;
};

// A failure whose message is a string-table key (resolved in the current
// language when it is shown) plus an optional literal suffix such as " Code:30".
class KeyedError : public TAppError {
public:
    explicit KeyedError(QString key, QString suffix = {})
        : m_key(std::move(key)), m_suffix(std::move(suffix)),
          m_what((m_key + m_suffix).toStdString())
    {
    }
    const QString &key() const { return m_key; }
    const QString &suffix() const { return m_suffix; }
    QString text() const override;
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    QString m_key;
    QString m_suffix;
    std::string m_what;
};

// A failure with a literal message (a file name, a system reason).
class TextError : public TAppError {
public:
    explicit TextError(QString text) : m_text(std::move(text)), m_what(m_text.toStdString()) {}
    QString text() const override { return m_text; }
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    QString m_text;
    std::string m_what;
};

// The text of any error, also of one kept as an exception_ptr: the message of
// a TAppError, what() of another exception.
inline QString ErrorText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const TAppError &e) {
        return e.text();
    } catch (const std::exception &e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}
