#pragma once

#include <QString>
#include <stdexcept>

namespace folivane {

// A failed operation. The description is the sentence a user sees in the failure report.
class Failure : public std::runtime_error {
public:
    explicit Failure(const QString &description, int code = 0)
        : std::runtime_error(description.toStdString()), m_description(description), m_code(code) {}
    const QString &description() const noexcept { return m_description; }
    int code() const noexcept { return m_code; }

private:
    QString m_description;
    int m_code;
};

// A failure that only follows from an earlier one (the document never opened, the engine is gone):
// a procedure that has already reported a failure does not report it again.
class ConsequentFailure : public Failure {
public:
    using Failure::Failure;
};

// The user stopped the run while the engine worked: its work was abandoned. Nothing failed, so
// nothing is reported.
class Stopped : public Failure {
public:
    Stopped() : Failure(QStringLiteral("Stopped.")) {}
};

// The description of whatever was thrown, for the failure report.
QString DescriptionOf(const std::exception &e);

} // namespace folivane
