/** `libraries/{libraryID}`: the ids a user saved, in the order of first saving. */
export interface LibraryRecord {
  songs: string[];
}
