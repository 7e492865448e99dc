// File names of arbitrary bytes: carried as text they must come back as the same bytes,
// read as UTF-8 where they are UTF-8, and show without any byte kept as a surrogate.
#include "fuzzsupport.h"

#include "filenames.h"

int LLVMFuzzerInitialize(int *, char ***) { return 0; }

int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QByteArray bytes = fuzz::bytesOf(data, size);
  const QString text = filenames::decode(bytes);
  if (filenames::encode(text) != bytes)
    fuzz::fail("bytes changed on the way back", text);
  const QString shown = filenames::displayed(text);
  for (const QChar c : shown)
    if (c.unicode() >= 0xDC80 && c.unicode() <= 0xDCFF)
      fuzz::fail("a kept byte is shown", shown);
  if (!shown.contains(QChar::ReplacementCharacter) && text != QString::fromUtf8(bytes))
    fuzz::fail("UTF-8 read otherwise", text);
  return 0;
}
