#pragma once

#include <QString>

namespace folivane::testing {

// A control's caption as the user reads it: without the & that marks its Alt key ("&&" is an &).
inline QString VisibleText(const QString &text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size())
            ++i;
        out += text[i];
    }
    return out;
}

} // namespace folivane::testing
