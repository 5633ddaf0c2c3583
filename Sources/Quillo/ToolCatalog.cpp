/*
 * Finds a tool's brief by id; an unknown id gives a default-constructed brief.
 */
#include "ToolCatalog.h"

ToolBrief ToolBrief::of(const QString &id)
{
    const ToolDescriptor *tool = QuilloTools::find(id);
    return tool ? tool->brief : ToolBrief();
}
