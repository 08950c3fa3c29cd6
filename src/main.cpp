// skinslice: turns the unpacked skin in the working directory into web assets in web/.
// Arguments are ignored.
#include "app/conversion_run.h"
#include "platform/heap_policy.h"

int main() {
  skinslice::RetainFreedHeapMemory();
  return skinslice::RunConversion();
}
