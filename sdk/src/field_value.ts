/** A value in written data that the service computes: it becomes one of the commit's transforms. */
export class FieldValue {
  private constructor(readonly transform: Readonly<Record<string, unknown>>) {}

  static make(transform: Record<string, unknown>): FieldValue {
    return new FieldValue(transform);
  }
}

export function serverTimestamp(): FieldValue {
  return FieldValue.make({ serverTimestamp: true });
}

export function increment(n: number): FieldValue {
  return FieldValue.make({ increment: n });
}

export function arrayUnion(...elements: unknown[]): FieldValue {
  return FieldValue.make({ arrayUnion: elements });
}

export function arrayRemove(...elements: unknown[]): FieldValue {
  return FieldValue.make({ arrayRemove: elements });
}

export function deleteField(): FieldValue {
  return FieldValue.make({ delete: true });
}
