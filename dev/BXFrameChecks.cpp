// Parameter checks: after every focus change and edit, the worksheet is checked and each block
// whose values cannot work gets a warning text. The rules are the core's ParamChecks.
#include "BXFrame.h"
#include "ParamChecks.h"

int BXFrame::CheckAllBlocks()
{
    return CheckWorksheet(&BlockRoot, ExistingFiles, SystemFuncs);
}

int BXFrame::CheckBlockParameters(Block* head)
{
    return CheckBlockList(&BlockRoot, head, ExistingFiles, SystemFuncs);
}
