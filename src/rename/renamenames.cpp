#include "rename/renamenames.h"

#include "platform/runtime/conversions.h"
#include "platform/runtime/vberror.h"

#include <QStringBuilder>

#include <limits>

using namespace platform;

namespace naming {

QString zeroPattern(int chkEnable, const QString &txtDigits)
{
    if (chkEnable == 0)
        return QStringLiteral("0");
    QString pattern;
    ErrorSkipper skip;
    skip([&] {
        const qint16 count = CInt(txtDigits);
        if (count < 0)
            raiseError(5); // no string of negative length
        pattern = QString(count, QLatin1Char('0'));
    });
    return pattern;
}

QString seriesName(const QString &stub, qint32 number, const QString &pattern,
                   QStringView extension)
{
    // Widened first: the magnitude of the lowest number does not fit in 32 bits. At least as
    // many digits as the pattern has zeros, the sign in front of the zeros, never truncated.
    const qint64 value = number;
    const QString digits
        = QString::number(value < 0 ? -value : value).rightJustified(pattern.size(), u'0');
    const QStringView sign = value < 0 ? QStringView(u"-") : QStringView();
    // No extension, no period: "Holiday001." would be a name of its own.
    const QStringView period = extension.isEmpty() ? QStringView() : QStringView(u".");
    return stub % sign % digits % period % extension;
}

std::optional<qint32> scannedNumber(const QString &fileName, qsizetype stubLength)
{
    std::optional<qint32> number;
    ErrorSkipper skip;
    skip([&] { number = CLng(Val(fileName.mid(stubLength))); });
    return number;
}

std::optional<qint32> increment(const QString &txtIncrement)
{
    std::optional<qint32> step;
    ErrorSkipper skip;
    skip([&] { step = CLng(txtIncrement); });
    return step;
}

std::optional<qint32> addLong(qint32 a, qint32 b)
{
    const qint64 sum = qint64(a) + qint64(b);
    if (sum < std::numeric_limits<qint32>::min() || sum > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return qint32(sum);
}

bool stubLeavesFolder(const QString &stub)
{
    return stub.contains(QLatin1Char('/')) || stub.contains(QChar(u'\0'));
}

} // namespace naming
