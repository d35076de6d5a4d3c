#include "platform/CardReaderWriter.h"

namespace CardReaderWriter {

int HCE300_Open(int port)
{
    (void)port;
    return -1; // no device
}

} // namespace CardReaderWriter
