// Help files: any bytes read as help text stay within the text's limit (plus the line that passes
// it), end every line with CR LF, and a file of one short line without a line end reads as that line.
#include "instrdialogs/formops.h"
#include "platform/files/textcodec.h"

#include <QBuffer>

#include <cstdint>
#include <cstdlib>

using namespace tarvo;
using namespace tarvo::instrdialogs;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer in(&bytes);
    if (!in.open(QIODevice::ReadOnly)) std::abort();
    int lines = 0;
    const QString text = readHelpText(in, [&] { ++lines; });
    if (text.size() > 2 * HelpTextLimit + 8) std::abort();
    if (!text.isEmpty() && !text.endsWith(QLatin1String("\r\n"))) std::abort();
    if (text.count(QLatin1String("\r\n")) < lines) std::abort();
    if (!bytes.contains('\n') && !bytes.contains('\r') && !bytes.isEmpty() && size <= size_t(HelpTextLimit) &&
        text != files::fromCp1252(bytes) + QLatin1String("\r\n"))
        std::abort();
    return 0;
}
