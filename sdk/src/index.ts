export { createApp, initializeApp, App, MemoryStore } from "./app.js";
export type {
  AppOptions,
  FetchFunction,
  KeyValueStore,
  RequestOptions,
  ServiceAnswer,
  WebSocketConstructor,
  WebSocketLike,
} from "./app.js";
export { LyravineError } from "./errors.js";
export { Timestamp } from "./timestamp.js";
export { Bytes } from "./bytes.js";
export type { DocumentData } from "./codec.js";
export {
  arrayRemove,
  arrayUnion,
  deleteField,
  FieldValue,
  increment,
  serverTimestamp,
} from "./field_value.js";
export {
  collection,
  CollectionReference,
  doc,
  DocumentReference,
  Documents,
  getDocuments,
  Query,
} from "./references.js";
export type { Direction, WhereOp } from "./query_state.js";
export {
  endAt,
  endBefore,
  limit,
  limitToLast,
  orderBy,
  query,
  startAfter,
  startAt,
  where,
} from "./query.js";
export type { QueryConstraint } from "./query.js";
export { DocumentSnapshot, QuerySnapshot } from "./snapshot.js";
export type { DocumentChange } from "./snapshot.js";
export type { SetOptions } from "./writes.js";
export {
  addDoc,
  deleteDoc,
  getCountFromServer,
  getDoc,
  getDocs,
  setDoc,
  updateDoc,
} from "./operations.js";
export { kMaxWritesPerCommit, WriteBatch, writeBatch } from "./batch.js";
export { runTransaction, Transaction } from "./transaction.js";
export type { TransactionOptions } from "./transaction.js";
export { onSnapshot } from "./on_snapshot.js";
export type { Unsubscribe } from "./on_snapshot.js";
export { Functions, getFunctions, httpsCallable } from "./functions.js";
export {
  estimateFromSamples,
  estimateServiceClock,
  kDefaultClockSamples,
  sampleServiceClock,
} from "./service_clock.js";
export type { ClockEstimate, ClockSample } from "./service_clock.js";
export { Auth, getAuth, onAuthStateChanged, User } from "./accounts.js";
export type { UserCredential } from "./accounts.js";
export type { AuthObserver } from "./auth_observers.js";
export {
  applyActionCode,
  createUserWithEmailAndPassword,
  deleteUser,
  EmailAuthProvider,
  reauthenticateWithCredential,
  reload,
  sendEmailVerification,
  signInWithEmailAndPassword,
  signOut,
  updateEmail,
  updatePassword,
} from "./account_operations.js";
export type { AuthCredential } from "./account_operations.js";
export {
  deleteObject,
  FileStorage,
  getBytes,
  getDownloadURL,
  getGrantedURL,
  getStorage,
  isDownloadURL,
  ref,
  StorageReference,
} from "./files.js";
export type { FullMetadata } from "./files.js";
export { UploadTask } from "./upload_task.js";
export type { TaskObserver, TaskState, UploadTaskSnapshot } from "./upload_task.js";
export { uploadBytes, uploadBytesResumable } from "./uploads.js";
export type { UploadData, UploadMetadata, UploadResult } from "./uploads.js";
