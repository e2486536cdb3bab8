// Base of the elements of the growable lists: what a list needs to merge, copy, reset and skip
// its elements.
#pragma once

class CArrayElement {
 public:
  virtual ~CArrayElement() = default;

  // Whether the other element stands for the same thing (the list then updates instead of adding).
  virtual bool IsSame(const CArrayElement& other) const = 0;
  // Copies every field; an element of another type is ignored.
  virtual void Assign(const CArrayElement& other) = 0;
  virtual void Clear() = 0;
  // Readers skip invalid elements.
  virtual bool IsInvalid() const = 0;
};
