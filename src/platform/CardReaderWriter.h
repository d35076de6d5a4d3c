#pragma once

// The contactless card reader/writer. Until the device layer is wired to a
// vendor library there is no device: opening reports a failure.
namespace CardReaderWriter {

// 0 when the reader/writer on that port is ready, non-zero otherwise.
int HCE300_Open(int port);

} // namespace CardReaderWriter
