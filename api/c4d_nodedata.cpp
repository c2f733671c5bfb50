// The defaults of the node objects' virtual operations.
#include "c4d_api.h"

BaseData::~BaseData() {}

// The Init entry point turns TRUE into ORV_INIT_OK, so a class that keeps this default reports
// success although nothing is written to the container.
Bool NodeData::Init(GeListNode *) { return TRUE; }
void NodeData::Free(GeListNode *) {}
Bool NodeData::Read(GeListNode *, HyperFile *, LONG) { return TRUE; }
Bool NodeData::Write(GeListNode *, HyperFile *) { return TRUE; }
Bool NodeData::Message(GeListNode *, LONG, void *) { return TRUE; }
Bool NodeData::CopyTo(NodeData *, GeListNode *, GeListNode *, LONG, AliasTrans *) { return TRUE; }
void NodeData::GetBubbleHelp(GeListNode *, String &) {}
BaseDocument *NodeData::GetDocument(GeListNode *) { return nullptr; }
// Zero entries reported means the caller's BranchInfo array is left as it was; the same holds for
// GetBranchInfo.
LONG NodeData::GetBranchInfoEx(GeListNode *, BranchInfo *, LONG, LONG) { return 0; }
LONG NodeData::GetBranchInfo(GeListNode *, BranchInfo *, LONG) { return 0; }
Bool NodeData::IsInstanceOf(const GeListNode *, LONG) const { return FALSE; }
Bool NodeData::GetDDescription(GeListNode *, Description *, LONG &) { return FALSE; }
// Neither the GeData nor the flags argument is touched, so TRUE here doesn't mean that a value was
// delivered.
Bool NodeData::GetDParameter(GeListNode *, const DescID &, GeData &, LONG &) { return TRUE; }
Bool NodeData::GetDEnabling(GeListNode *, const DescID &, const GeData &, LONG, const BaseContainer *) {
  return TRUE;
}
Bool NodeData::SetDParameter(GeListNode *, const DescID &, const GeData &, LONG &) { return TRUE; }
Bool NodeData::TranslateDescID(GeListNode *, const DescID &, DescID &, C4DAtom *&) { return FALSE; }
Bool NodeData::IsDocumentRelated(const GeListNode *, Bool &) const { return FALSE; }

Bool ShaderData::Draw(PluginShader *, BaseObject *, BaseTag *, BaseDraw *, BaseDrawHelp *) { return TRUE; }
LONG ShaderData::GetRenderInfo(PluginShader *) { return 0; }
// Zero is ORV_RENDER_OK, so a shader with nothing to prepare is ready to render; the host reports
// any other status as a failure.
LONG ShaderData::InitRender(PluginShader *, InitRenderStruct *) { return 0; }
void ShaderData::FreeRender(PluginShader *) {}
// Black for every sample. It reads no member, which suits a call that may run on many threads at
// once.
Vector ShaderData::Output(PluginShader *, ChannelData *) { return Vector{0.0f, 0.0f, 0.0f}; }
LONG ShaderData::GlMessage(PluginShader *, LONG, void *) { return 0; }
Bool ShaderData::InitGLImage(PluginShader *, BaseMaterial *, BaseDocument *, BaseThread *, BaseBitmap *, LONG,
                             Bool) {
  return FALSE;
}
