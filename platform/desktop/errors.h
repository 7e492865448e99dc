#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <exception>

// The failures the platform reports. Each carries the user-facing message; handlers let
// them pass to the application's exception handling, which shows the message.
class PlatformError : public std::exception {
public:
  explicit PlatformError(QString message)
      : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
  const QString &message() const { return m_message; }
  const char *what() const noexcept override { return m_utf8.constData(); }

private:
  QString m_message;
  QByteArray m_utf8;
};

// A value as a message quotes it: whole when it is short, otherwise its first
// `quotedValueMax` characters and "…". A message quoting a 20 MB field would take minutes
// and gigabytes to lay out, and no one reads past the start.
constexpr qsizetype quotedValueMax = 200;
QString quotedValue(QStringView value);

// A text that is not a valid date, time or number.
class ConversionError : public PlatformError {
public:
  using PlatformError::PlatformError;
};

// A file that cannot be opened, created, read or written.
class FileOpenError : public PlatformError {
public:
  using PlatformError::PlatformError;
};

// Bytes that are not valid in the encoding they must be read in.
class EncodingError : public PlatformError {
public:
  EncodingError()
      : PlatformError(QStringLiteral("No mapping for the Unicode character exists in the "
                                     "target multi-byte code page")) {}
};
