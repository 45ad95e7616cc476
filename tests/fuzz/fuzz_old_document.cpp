// An old binary document through the reader, the conversion to a script, and
// the engine run of that script.
#include <cstdint>

#include "app/old_document_convert.h"
#include "app/old_document_reader.h"
#include "engine/engine_entry.h"
#include "fuzz_support.h"
#include "platform/console.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::start_application();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 256 * 1024)
        return -1;
    lorv::ConsoleCapture console;
    OldDocument doc;
    if (ReadOldDocument(fuzz::bytes(data, size), doc) != OldReadResult::read)
        return 0;
    const std::string script = WriteOldDocumentScript(doc);
    reset_engine_state();
    run_script(script);
    return 0;
}
