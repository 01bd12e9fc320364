/*
 * Copies and archives the entities of a DXF drawing. Each derived assignment and Serialize first
 * hands over to its base class and then treats its own fields, so the layer number, used flag and
 * serial come before the name or geometry in the archive. Serialize does not branch on the
 * direction of the archive: the order of its calls is the stored format.
 */
#include "Dxf/MvDXFEntities.h"

#include "Project/MvArchiveFields.h"
#include "Project/MvArchiveText.h"

ZK_IMPLEMENT_OBJECT(Mv_DXF_Entity_Object, ZKObject, 1)
ZK_IMPLEMENT_OBJECT(Mv_DXF_Entity_Layer, Mv_DXF_Entity_Object, 1)
ZK_IMPLEMENT_OBJECT(Mv_DXF_Entity_Point, Mv_DXF_Entity_Object, 1)
ZK_IMPLEMENT_OBJECT(Mv_DXF_Entity_Line, Mv_DXF_Entity_Object, 1)
ZK_IMPLEMENT_OBJECT(Mv_DXF_Entity_PolyLine, Mv_DXF_Entity_Object, 1)

Mv_DXF_Entity_Object& Mv_DXF_Entity_Object::operator=(const Mv_DXF_Entity_Object& src) {
  if (&src == this) return *this;
  ZKObject::operator=(src);
  layer = src.layer;
  used = src.used;
  // The serial goes along, so a copy carries the same number as its source and cannot be told from
  // it by serial alone.
  serial = src.serial;
  return *this;
}

void Mv_DXF_Entity_Object::Serialize(CArchive& ar) {
  ZKObject::Serialize(ar);
  // Reordering these three would make archives written earlier load into the wrong fields.
  serialize_value(ar, layer, used, serial);
}

Mv_DXF_Entity_Layer& Mv_DXF_Entity_Layer::operator=(const Mv_DXF_Entity_Layer& src) {
  if (&src == this) return *this;
  Mv_DXF_Entity_Object::operator=(src);
  name = src.name;
  return *this;
}

void Mv_DXF_Entity_Layer::Serialize(CArchive& ar) {
  Mv_DXF_Entity_Object::Serialize(ar);
  mv_serialize_text(ar, name);
}

Mv_DXF_Entity_Point& Mv_DXF_Entity_Point::operator=(const Mv_DXF_Entity_Point& src) {
  if (&src == this) return *this;
  Mv_DXF_Entity_Object::operator=(src);
  position = src.position;
  return *this;
}

void Mv_DXF_Entity_Point::Serialize(CArchive& ar) {
  Mv_DXF_Entity_Object::Serialize(ar);
  position.Serialize(ar);
}

Mv_DXF_Entity_Line& Mv_DXF_Entity_Line::operator=(const Mv_DXF_Entity_Line& src) {
  if (&src == this) return *this;
  Mv_DXF_Entity_Object::operator=(src);
  start = src.start;
  end = src.end;
  return *this;
}

void Mv_DXF_Entity_Line::Serialize(CArchive& ar) {
  Mv_DXF_Entity_Object::Serialize(ar);
  start.Serialize(ar);
  end.Serialize(ar);
}

Mv_DXF_Entity_PolyLine& Mv_DXF_Entity_PolyLine::operator=(const Mv_DXF_Entity_PolyLine& src) {
  if (&src == this) return *this;
  Mv_DXF_Entity_Object::operator=(src);
  vertices = src.vertices;
  return *this;
}

void Mv_DXF_Entity_PolyLine::Serialize(CArchive& ar) {
  Mv_DXF_Entity_Object::Serialize(ar);
  vertices.Serialize(ar);
}
