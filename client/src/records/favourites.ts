/**
 * `users/{uid}/favorite_songs/{songID}`: only the mark's existence and id count, so a
 * favourite is its song id.
 */
export type FavouriteMark = string;
