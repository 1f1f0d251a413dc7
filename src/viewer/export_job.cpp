// An export's worker; see export_job.h.
#include "viewer/export_job.h"

namespace vrd {

ExportJob::~ExportJob() {
  Cancel.store(true);
  if (Worker.joinable()) {
    Worker.join();
  }
}

}  // namespace vrd
