#include "host/caller_name.h"

#include <string>

#include "dos/environment.h"
#include "dos/file_search.h"
#include "dos/text_reader.h"

namespace host {
namespace {

dos::ShortString CallerName;

}  // namespace

const char* ChainFileName(std::string_view instance) {
  return instance == "2" ? "chain.002" : "chain.txt";
}

dos::ShortString ReadCallerName() {
  const char* name = ChainFileName(dos::GetEnvValue("wwiv_instance").view());
  std::string found = dos::SearchFile(name, dos::GetEnvValue("Path").view());
  if (found.empty()) return CallerName;
  dos::TextReader chain;
  chain.Bind(found);
  chain.Open();
  chain.ReadLine();
  chain.ReadLine();
  CallerName = chain.ReadLine();
  chain.Close();
  return CallerName;
}

}  // namespace host
